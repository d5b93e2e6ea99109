import React, { useState } from "react";
import type { Props } from "./types";

export interface Item { id: number; label: string }
export type Id = number;
enum Mode { A, B }

export function List({ items }: Props): JSX.Element {
  const [mode] = useState<Mode>(Mode.A);
  const re = /ab+c/g;
  return <ul>{items.map((i: Item) => <Row key={i.id} label={i.label} />)}</ul>;
}

export default class Store { private items: Item[] = []; add(i: Item) { this.items.push(i); } }
