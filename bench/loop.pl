use strict;
use warnings;

my $sum = 0;
for my $i (1 .. 10_000_000) {
    $sum += $i;
}
print "$sum\n";
