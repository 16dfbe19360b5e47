proc main {} {
    set b {}
    set x 42
    for {set i 0} {$i < 200000} {incr i} {
        set x [expr {($x * 1103515245 + 12345) % 2147483648}]
        lappend b $x
    }
    set b [lsort -integer $b]
    puts "[lindex $b 0] [lindex $b 99999] [lindex $b end]"
}
main
