module Main exposing (main)

import Html exposing (text)

type Msg
    = Increment
    | Decrement

add : Int -> Int -> Int
add a b =
    a + b

main =
    text (String.fromInt (add 1 2))
