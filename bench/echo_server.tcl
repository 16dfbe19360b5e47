proc serve {chan addr port} {
    fconfigure $chan -translation binary -buffering none
    while {1} {
        set data [read $chan 32]
        if {[string length $data] == 0} break
        puts -nonewline $chan $data
    }
    close $chan
    set ::done 1
}
set listener [socket -server serve -myaddr 127.0.0.1 0]
puts [lindex [fconfigure $listener -sockname] 2]
flush stdout
vwait done
