use strict;
use warnings;
use Data::Dumper;

$Data::Dumper::Indent = 0;
$Data::Dumper::Terse = 1;
my @b;
for my $i (1 .. 200_000) {
    my $r = $i % 3;
    if ($r == 0) { push @b, $i }
    elsif ($r == 1) { push @b, "item$i" }
    else { push @b, [$i, "x"] }
}
my $c = eval Dumper(\@b);
print scalar(@$c), " $c->[1][0] $c->[199_997] $c->[199_998]\n";
