def main():
    n = 0
    for i in range(1, 500_001):
        n += len("item" + str(i))
    print(n)


main()
