package demo

import kotlin.math.sqrt

data class Point(val x: Double, val y: Double)

object Origin

fun distance(a: Point, b: Point): Double {
    val dx = a.x - b.x
    val dy = a.y - b.y
    return sqrt(dx * dx + dy * dy)
}
