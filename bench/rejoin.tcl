proc main {} {
    set n 0
    for {set i 1} {$i <= 300000} {incr i} {
        incr n [string length [join [list a $i b $i c] ""]]
    }
    puts $n
}
main
