use strict;
use warnings;

my @b;
my $x = 42;
for (1 .. 300_000) {
    $x = ($x * 1103515245 + 12345) % 2147483648;
    push @b, $x;
}
@b = grep { $_ % 2 == 0 } @b;
print scalar(@b), " $b[0] $b[-1]\n";
