def main():
    parts = []
    for _ in range(1_000_000):
        parts.append("abc")
    s = "".join(parts)
    print(len(s))


main()
