package demo

import scala.collection.mutable

trait Animal { def sound: String }

class Dog extends Animal { def sound: String = "woof" }

object Main {
  def main(args: Array[String]): Unit = {
    val buf = mutable.ListBuffer(new Dog)
    println(buf.map(_.sound).mkString)
  }
}
