package demo;

import java.util.ArrayList;
import java.util.List;

public class Sample {
    private final List<String> names = new ArrayList<>();

    public void add(String name) { names.add(name.trim()); }

    interface Visitor { void visit(String s); }

    enum Kind { A, B }
}
