def main():
    pairs = {}
    keys = []
    for i in range(1, 1001):
        k = "key%d" % i
        keys.append(k)
        pairs[k] = i
    n = 0
    for _ in range(200):
        for k in keys:
            n += pairs[k]
    print(n)


main()
