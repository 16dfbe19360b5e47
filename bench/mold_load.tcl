proc main {} {
    set b {}
    for {set i 1} {$i <= 200000} {incr i} {
        switch [expr {$i % 3}] {
            0 {lappend b $i}
            1 {lappend b "item$i"}
            2 {lappend b [list $i x]}
        }
    }
    # The list's text, then a list parsed back from a fresh copy of that text.
    set text [string range " $b" 1 end]
    set c [lrange $text 0 end]
    puts "[llength $c] [lindex $c 1 0] [lindex $c 199997] [lindex $c 199998]"
}
main
