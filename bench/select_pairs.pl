use strict;
use warnings;

my %pairs;
my @keys;
for my $i (1 .. 1000) {
    push @keys, "key$i";
    $pairs{"key$i"} = $i;
}
my $n = 0;
for (1 .. 200) {
    $n += $pairs{$_} for @keys;
}
print "$n\n";
