use strict;
use warnings;

my $s = "";
for my $i (1 .. 1_000_000) {
    $s .= $i;
    $s .= ",";
}
print length($s), "\n";
