def main():
    s = "the quick brown fox jumps over the lazy dog " * 115_000 + "the lazy cat"
    n = 0
    for _ in range(200):
        n += s.find("the lazy cat") + 1
    print(n)


main()
