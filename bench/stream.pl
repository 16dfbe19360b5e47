use strict;
use IO::Socket::INET;
my $server = IO::Socket::INET->new(PeerAddr => "127.0.0.1", PeerPort => $ENV{BENCH_PORT}) or die;
my ($total, $data, $n) = (0, "");
$total += $n while ($n = sysread($server, $data, 65536));
print "$total\n";
