import ctypes


def main():
    c_abs = ctypes.CDLL("libc.so.6").abs
    c_abs.argtypes = [ctypes.c_int]
    c_abs.restype = ctypes.c_int
    total = 0
    for i in range(1, 1_000_001):
        total += c_abs(i)
    print(total)


main()
