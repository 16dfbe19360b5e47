def main():
    parts = []
    for i in range(1, 1_000_001):
        parts.append(str(i))
        parts.append(",")
    s = "".join(parts)
    print(len(s))


main()
