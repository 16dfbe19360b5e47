proc main {} {
    set b {}
    for {set i 1} {$i <= 2000000} {incr i} {
        lappend b $i
    }
    set sum 0
    foreach x $b {
        incr sum $x
    }
    puts $sum
}
main
