defmodule Greeter do
  @moduledoc "Says hello."

  alias String, as: S

  def hello(name) do
    "hi " <> S.upcase(name)
  end

  defp helper(x), do: x * 2
end
