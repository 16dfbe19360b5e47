use strict;
use IO::Socket::INET;
my $listener = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Listen => 1, ReuseAddr => 1) or die;
$| = 1;
print $listener->sockport, "\n";
my $client = $listener->accept or die;
my $chunk = pack("C*", 0, 1, 2, 3) x 16384;
for (1 .. 3200) {
    my $sent = 0;
    $sent += syswrite($client, $chunk, length($chunk) - $sent, $sent) while $sent < length $chunk;
}
close $client;
