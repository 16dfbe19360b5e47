use strict;
use warnings;

my $n = 0;
for my $i (1 .. 500_000) {
    $n += length("item" . $i);
}
print "$n\n";
