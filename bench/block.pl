use strict;
use warnings;

my @b;
for my $i (1 .. 2_000_000) {
    push @b, $i;
}
my $sum = 0;
for my $x (@b) {
    $sum += $x;
}
print "$sum\n";
