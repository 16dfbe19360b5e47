import json


def main():
    b = []
    for i in range(1, 200_001):
        r = i % 3
        if r == 0:
            b.append(i)
        elif r == 1:
            b.append("item" + str(i))
        else:
            b.append([i, "x"])
    c = json.loads(json.dumps(b))
    print(len(c), c[1][0], c[199_997], c[199_998])


main()
