def main():
    b = []
    x = 42
    for _ in range(300_000):
        x = (x * 1103515245 + 12345) % 2147483648
        b.append(x)
    b[:] = [v for v in b if v % 2 == 0]
    print(len(b), b[0], b[-1])


main()
