use strict;
use IO::Socket::INET;
my $server = IO::Socket::INET->new(PeerAddr => "127.0.0.1", PeerPort => $ENV{BENCH_PORT}) or die;
my $message = pack("C*", 0 .. 31);
my ($total, $reply) = (0, "");
for (1 .. 20000) {
    syswrite($server, $message);
    $total += sysread($server, $reply, 65536);
}
close $server;
print "$total\n";
