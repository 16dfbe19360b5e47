use strict;
use warnings;

my @b;
for my $i (1 .. 30_000) {
    unshift @b, $i;
}
print scalar(@b), " $b[0] $b[-1]\n";
