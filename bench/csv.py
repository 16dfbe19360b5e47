def main():
    lines = fields = 0
    with open("csv-data.txt") as f:
        for line in f:
            lines += 1
            fields += len(line.rstrip("\n").split(","))
    print(lines, fields)


main()
