// Does nothing and exits with 0, leaving only process start and end.
int main() {}
