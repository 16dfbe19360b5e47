proc main {} {
    set b {}
    for {set i 1} {$i <= 30000} {incr i} {
        set b [linsert $b[set b {}] 0 $i]
    }
    puts "[llength $b] [lindex $b 0] [lindex $b end]"
}
main
