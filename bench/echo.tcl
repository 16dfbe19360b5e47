set server [socket 127.0.0.1 $env(BENCH_PORT)]
fconfigure $server -translation binary -buffering none
set message [binary format c* [list 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31]]
set total 0
for {set i 0} {$i < 20000} {incr i} {
    puts -nonewline $server $message
    incr total [string length [read $server 32]]
}
close $server
puts $total
