use strict;
use warnings;

my $s = "the quick brown fox jumps over the lazy dog " x 115_000 . "the lazy cat";
my $n = 0;
for (1 .. 200) {
    $n += index($s, "the lazy cat") + 1;
}
print "$n\n";
