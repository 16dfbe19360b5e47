use strict;
use warnings;

my $n = 0;
for my $i (1 .. 300_000) {
    $n += length(join("", "a", $i, "b", $i, "c"));
}
print "$n\n";
