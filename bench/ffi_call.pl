use strict;
use warnings;
use FFI::Platypus 2.00;

my $ffi = FFI::Platypus->new(api => 2, lib => 'libc.so.6');
$ffi->attach([abs => 'c_abs'] => ['int'] => 'int');

my $sum = 0;
for my $i (1 .. 1_000_000) {
    $sum += c_abs($i);
}
print "$sum\n";
