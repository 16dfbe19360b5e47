def main():
    b = []
    for i in range(1, 2_000_001):
        b.append(i)
    total = 0
    for x in b:
        total += x
    print(total)


main()
