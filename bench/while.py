def main():
    n = 0
    while n < 10_000_000:
        n += 1
    print(n)


main()
