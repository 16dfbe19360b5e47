proc main {} {
    set n 0
    while {$n < 10000000} {
        incr n
    }
    puts $n
}
main
