proc main {} {
    set pairs [dict create]
    set keys {}
    for {set i 1} {$i <= 1000} {incr i} {
        lappend keys key$i
        dict set pairs key$i $i
    }
    set n 0
    for {set r 0} {$r < 200} {incr r} {
        foreach k $keys {
            incr n [dict get $pairs $k]
        }
    }
    puts $n
}
main
