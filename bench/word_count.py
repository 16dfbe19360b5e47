def main():
    parts = []
    x = 42
    for _ in range(159_000):
        x = (x * 1103515245 + 12345) % 2147483648
        parts.append("w%d " % (x % 4096))
    text = "".join(parts)
    counts = {}
    for w in text.split(" "):
        counts[w] = counts.get(w, 0) + 1
    print(len(text), len(counts), counts.get("w0"))


main()
