def main():
    n = 0
    for i in range(1, 300_001):
        n += len("".join(["a", str(i), "b", str(i), "c"]))
    print(n)


main()
