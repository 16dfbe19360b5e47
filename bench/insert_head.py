def main():
    b = []
    for i in range(1, 30_001):
        b.insert(0, i)
    print(len(b), b[0], b[-1])


main()
