proc serve {chan addr port} {
    fconfigure $chan -translation binary -buffering full -buffersize 65536
    set chunk [string repeat [binary format c4 {0 1 2 3}] 16384]
    for {set i 0} {$i < 3200} {incr i} {
        puts -nonewline $chan $chunk
    }
    close $chan
    set ::done 1
}
set listener [socket -server serve -myaddr 127.0.0.1 0]
puts [lindex [fconfigure $listener -sockname] 2]
flush stdout
vwait done
