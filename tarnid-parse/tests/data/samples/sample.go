package main

import (
	"fmt"
	"strings"
)

type Greeter struct{ name string }

func (g Greeter) Greet() string { return "hi " + strings.ToUpper(g.name) }

func main() {
	fmt.Println(Greeter{name: "go"}.Greet())
}
