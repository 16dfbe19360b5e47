def main():
    b = []
    x = 42
    for _ in range(200_000):
        x = (x * 1103515245 + 12345) % 2147483648
        b.append(x)
    b.sort()
    print(b[0], b[99_999], b[-1])


main()
