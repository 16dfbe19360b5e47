use strict;
use IO::Socket::INET;
my $listener = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Listen => 1, ReuseAddr => 1) or die;
$| = 1;
print $listener->sockport, "\n";
my $client = $listener->accept or die;
my $data;
while (sysread($client, $data, 65536)) {
    syswrite($client, $data);
}
