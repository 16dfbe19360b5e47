use strict;
use warnings;

my $text = "";
my $x = 42;
for (1 .. 159_000) {
    $x = ($x * 1103515245 + 12345) % 2147483648;
    $text .= "w" . ($x % 4096) . " ";
}
my %counts;
$counts{$_}++ for split / /, $text, -1;
print length($text), " ", scalar(keys %counts), " $counts{w0}\n";
