select a, b from customer c, orders o
where c.id = o.cust and (x = 'from')
group by a having count(*) > 1
order by b
