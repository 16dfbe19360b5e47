use strict;
use warnings;

my ($lines, $fields) = (0, 0);
open(my $in, '<', 'csv-data.txt') or die "csv-data.txt: $!";
while (my $line = <$in>) {
    chomp $line;
    $lines++;
    $fields += scalar(my @parts = split /,/, $line, -1);
}
close $in;
print "$lines $fields\n";
