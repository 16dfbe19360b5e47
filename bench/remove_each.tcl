proc main {} {
    set b {}
    set x 42
    for {set i 0} {$i < 300000} {incr i} {
        set x [expr {($x * 1103515245 + 12345) % 2147483648}]
        lappend b $x
    }
    set b [lmap v $b {if {$v % 2} continue; set v}]
    puts "[llength $b] [lindex $b 0] [lindex $b end]"
}
main
