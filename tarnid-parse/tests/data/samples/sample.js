const path = require("path");
import { readFile } from "fs/promises";

export class Loader {
  constructor(root) { this.root = root; }
  async load(name) {
    const data = await readFile(path.join(this.root, name), "utf8");
    return data.replace(/\r\n/g, "\n");
  }
}

export function make(root) { return new Loader(root); }
module.exports = { make };
