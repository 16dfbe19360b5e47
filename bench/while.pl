use strict;
use warnings;

my $n = 0;
while ($n < 10_000_000) {
    $n++;
}
print "$n\n";
