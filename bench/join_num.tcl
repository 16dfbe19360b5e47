proc main {} {
    set n 0
    for {set i 1} {$i <= 500000} {incr i} {
        incr n [string length "item$i"]
    }
    puts $n
}
main
