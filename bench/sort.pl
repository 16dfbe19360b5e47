use strict;
use warnings;

my @b;
my $x = 42;
for (1 .. 200_000) {
    $x = ($x * 1103515245 + 12345) % 2147483648;
    push @b, $x;
}
my @sorted = sort { $a <=> $b } @b;
print "$sorted[0] $sorted[99_999] $sorted[-1]\n";
