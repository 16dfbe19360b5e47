set server [socket 127.0.0.1 $env(BENCH_PORT)]
fconfigure $server -translation binary -buffersize 65536
set total 0
while {![eof $server]} {
    incr total [string length [read $server 65536]]
}
puts $total
